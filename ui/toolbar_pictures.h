#pragma once

namespace ruleweave {

class ImageList;

// The toolbar's eight 16 x 16 pictures, in pairs of normal and greyed:
// back, forward, reload and home.
void drawToolbarPictures(ImageList& images);

}  // namespace ruleweave
