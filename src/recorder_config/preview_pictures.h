#pragma once
// The two pictures of the preview's image list, drawn by code so that the program carries no
// image files: picture 0 a plain drawing of the recorder, picture 1 the backdrop of the region map.
#include <vector>

#include "recorder_config/preview_canvas.h"

namespace zopt {

PreviewPicture MakeRecorderPicture();
PreviewPicture MakeRegionBackdrop();
// Picture 0 the recorder, picture 1 the backdrop; both kRoiPictureWidth x kRoiPictureHeight.
std::vector<PreviewPicture> MakePreviewImageList();

}  // namespace zopt
