// Gallery scenes of the pick page's confirm dock, its summary question and the package chooser.
#pragma once

#include <QWidget>

#include <memory>

// Over bright bands, blurred through the glass: the dock with two package chips and an amount due, and below it the confirmed dock.
std::unique_ptr<QWidget> ppConfirmDockScene();
// The body of "确认选片" with two packages and the amount due.
std::unique_ptr<QWidget> ppConfirmSummaryScene();
// "选择套餐" with four coupons, one required and chosen, one recommended with seven services.
std::unique_ptr<QWidget> ppPackageChooserScene();
