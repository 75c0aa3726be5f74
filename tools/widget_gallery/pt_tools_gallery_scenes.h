// Gallery scenes of the photo tools' dialogs, each over a controller of its own with sample photos.
#pragma once

#include <QWidget>

#include <memory>

// The batch compression dialog with five photos listed, in size mode or file-size mode, or empty.
std::unique_ptr<QWidget> ptBatchCompressScene(int mode, bool withPhotos);
// The images-to-PDF dialog with eight images in landscape, or empty.
std::unique_ptr<QWidget> ptImageToPdfScene(bool withImages);
// The RAW embedded JPEG dialog with a RAW folder chosen (also the output folder), or none.
std::unique_ptr<QWidget> ptRawEmbeddedJpgScene(bool withFolders);
// The EXIF viewer before a photo is chosen, or showing the tags of a camera photo.
std::unique_ptr<QWidget> ptExifViewerScene(bool withPhoto);
// The shown batch compression dialog's start button as a run shows it: its ring and "压缩中...".
QWidget* ptBatchCompressStartBusy(QWidget& shown);
// The EXIF viewer reading another photo: the ring in place of "重选图片".
std::unique_ptr<QWidget> ptExifViewerReadingScene();
// The preview of one images-to-PDF image, fitted.
std::unique_ptr<QWidget> ptImagePreviewScene();
// The shown preview zoomed in to 1.6 times its fit around the middle and dragged right to its margin.
QWidget* ptImagePreviewZoomedIn(QWidget& shown);
// The watermark dialog empty, or with four photos and a text watermark in the layout (0 nine-grid, 1 tiled,
// 2 custom position).
std::unique_ptr<QWidget> ptWatermarkScene(int layout, bool withPhotos);
// The shown watermark dialog once its preview's photo and lattice are ready.
QWidget* ptWatermarkPreviewReady(QWidget& shown);
// The tools pane with its seven cards.
std::unique_ptr<QWidget> ptToolsPaneScene();
// The shown tools pane with its third card under the pointer, its hover look at its end.
QWidget* ptToolsPaneCardHovered(QWidget& shown);
