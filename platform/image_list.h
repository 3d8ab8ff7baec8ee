#pragma once

// Carries fixed names (see "Naming style" in docs/architecture.md):
// ImageIndex.

#include <QPixmap>
#include <QToolButton>
#include <QVector>

namespace ruleweave {

// Pictures of one size, addressed by index.
class ImageList {
public:
    ImageList(int width, int height) : m_width(width), m_height(height) {}

    int width() const { return m_width; }
    int height() const { return m_height; }
    int count() const { return m_pictures.size(); }
    void add(const QPixmap& picture) { m_pictures.append(picture); }
    const QPixmap& at(int index) const { return m_pictures.at(index); }

private:
    int m_width;
    int m_height;
    QVector<QPixmap> m_pictures;
};

// A toolbar button that shows one picture of an image list, by index, both
// enabled and disabled.
class ImageToolButton : public QToolButton {
    Q_OBJECT

public:
    ImageToolButton(const ImageList& images, QWidget* parent = nullptr);

    int ImageIndex() const { return m_imageIndex; }
    void setImageIndex(int index);

private:
    const ImageList& m_images;
    int m_imageIndex = -1;
};

}  // namespace ruleweave
