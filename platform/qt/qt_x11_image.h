// qt_x11_image.h: a window's pixels in memory the X server shares (MIT-SHM), shown with one request
// per drawing, clipped to what the drawing changed.
// Qt's own backing store shows a changed region with one request per rectangle, each clipped by the
// whole region, so a pattern spread over the screen (the spiral, the moving points) costs the X server
// either a copy of the whole screen or thousands of requests, each walking thousands of rectangles.
// LIMITATIONS: X11 only, with MIT-SHM 1.2 (memory handed over as a file) and a 24-bit window of 32-bit
// pixels in Qt's RGB32 byte order; elsewhere the caller keeps to Qt's backing store.
#pragma once
#include <QImage>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;
struct X11Image;

// Whether the widget's native window can be shown from an X11Image.
bool x11_image_possible(QWidget* widget);
// Pixels of that size, black, shared with the X server; null when the server does not take them.
X11Image* x11_image_create(QWidget* widget, QSize size);
void x11_image_destroy(X11Image* image);
QImage* x11_image_pixels(X11Image* image);
// Shows these rectangles of the pixels on the window (in bands: sorted top to bottom, apart and left
// to right within a band, every rectangle as high as its band).
void x11_image_show(X11Image* image, const std::vector<QRect>& bands);
// Returns once the X server has read what was shown last, so the pixels can be drawn on again
// without the window showing half a drawing.
void x11_image_wait(X11Image* image);
