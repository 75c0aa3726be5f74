// The cover of a smart pick project card: nothing to show gives the full placeholder; one photo fills the
// cover; more give two halves with a 1-pixel dark divider, the right half veiled with "共N张" when the
// project holds more than two. A photo that cannot be decoded shows the placeholder of its place.
#pragma once

#include <QSize>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "app_export.h"

enum class SpCoverKind { Placeholder, Single, Halves };

APP_EXPORT SpCoverKind spCoverKind(const std::vector<QString>& paths, std::int64_t photoCount);
// "共" + count + "张" over the right half when there is a second photo and more than two; empty otherwise.
APP_EXPORT QString spCoverVeilText(const std::vector<QString>& paths, std::int64_t photoCount);
APP_EXPORT std::unique_ptr<QWidget> buildSpProjectCover(const std::vector<QString>& paths, std::int64_t photoCount,
                                                        QSize area);
