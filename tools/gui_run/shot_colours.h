// How many colours a screenshot shows, sampled on a coarse grid: a blank grab (one colour all over) means
// the screen painted nothing. And what a region of a shot shows: pixels of a colour, pixels changed.
#pragma once

#include <QColor>
#include <QRect>

class QImage;

// Stops counting at `enough`.
int distinctColours(const QImage& image, int enough);

// Pixels of `area` (clipped to the image) whose every channel lies between those of `low` and `high`.
int pixelsWithin(const QImage& image, const QRect& area, QColor low, QColor high);

// Pixels of `area` (clipped to the image) within `tolerance` of `colour` in each channel.
int pixelsNear(const QImage& image, const QRect& area, QColor colour, int tolerance);

// Pixels of `area` that differ between two shots of the same size.
int changedPixels(const QImage& before, const QImage& after, const QRect& area);

// The mean colour of `area` (clipped to the image); black when nothing of it lies on the image.
QColor meanColour(const QImage& image, const QRect& area);
