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
