// The retouched photo's exports read by outside readers: Debian's /usr/bin/python3 opens the JPEG with Pillow
// and the PSD with psd-tools and checks that each shows the strokes painted on screen: the clone stamp's
// source colour over its band, the blur's mixed colours along the line it went down (and not elsewhere on the
// line), and in the PSD a "仿制图章" and a "模糊" layer that cover those bands.
#pragma once

#include <QString>
#include <QStringList>

#include <expected>

#include "ogp_retouch_shots.h"

// Of the exported files, the retouched photo's JPEG and PSD: what the readers saw, a line per file; the first
// complaint when a file misses a stroke or is not among the exports.
std::expected<QString, QString> readRetouchedExports(const QStringList& jpegs, const QStringList& psds,
                                                     const OgpRetouchAreas& areas);
