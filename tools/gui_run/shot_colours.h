// How many colours a screenshot shows, sampled on a coarse grid: a blank grab (one colour all over) means
// the screen painted nothing.
#pragma once

class QImage;

// Stops counting at `enough`.
int distinctColours(const QImage& image, int enough);
