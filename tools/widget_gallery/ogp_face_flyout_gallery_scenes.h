// Gallery scenes of a face flyout's two tabs without a project behind them: the tab bar over the replace
// settings in smart and direct mode, and over the expression sliders.
#pragma once

#include <QWidget>

#include <memory>

std::unique_ptr<QWidget> ogpFaceFlyoutReplaceTabScene();
std::unique_ptr<QWidget> ogpFaceFlyoutExpressionTabScene();
