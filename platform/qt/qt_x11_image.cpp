// qt_x11_image.cpp: a window's pixels shared with the X server; see qt_x11_image.h.
#include "platform/qt/qt_x11_image.h"

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <memory>

struct X11Image {
    xcb_connection_t* connection;
    xcb_window_t window;
    xcb_gcontext_t context;
    xcb_shm_seg_t segment;
    uchar* pixels;
    size_t bytes;
    QImage image;
    bool unread;  // shown, and the server may not have read it yet
};

namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

xcb_connection_t* x11_connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Memory is handed over as a file, which only a local socket carries: a display reached over the
// network (ssh's forwarding) keeps to Qt's way.
bool local_server(xcb_connection_t* connection) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    return getsockname(xcb_get_file_descriptor(connection), reinterpret_cast<sockaddr*>(&address), &length) ==
               0 &&
           address.ss_family == AF_UNIX;
}

bool shm_takes_files(xcb_connection_t* connection) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    if (!extension || !extension->present) return false;
    ReplyPtr<xcb_shm_query_version_reply_t> version(
        xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
    return version &&
           (version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 2));
}

// A 24-bit true-colour visual with red, green and blue in the bytes Qt's RGB32 keeps them in, stored
// as 32-bit pixels least significant byte first.
bool rgb32_layout(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
    ReplyPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    if (!geometry || !attributes || geometry->depth != 24) return false;
    bool format = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == 24) format = f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
    if (!format) return false;
    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen))
        for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem; xcb_depth_next(&depth))
            for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem;
                 xcb_visualtype_next(&visual))
                if (visual.data->visual_id == attributes->visual)
                    return depth.data->depth == 24 && visual.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                           visual.data->red_mask == 0xFF0000 && visual.data->green_mask == 0xFF00 &&
                           visual.data->blue_mask == 0xFF;
    return false;
}

}  // namespace

bool x11_image_possible(QWidget* widget) {
    xcb_connection_t* connection = x11_connection();
    return connection && local_server(connection) && shm_takes_files(connection) &&
           rgb32_layout(connection, xcb_window_t(widget->winId()));
}

X11Image* x11_image_create(QWidget* widget, QSize size) {
    xcb_connection_t* connection = x11_connection();
    if (!connection || size.isEmpty()) return nullptr;
    const size_t bytes = size_t(size.width()) * size_t(size.height()) * 4;
    int file = memfd_create("mirabo-window", MFD_CLOEXEC);
    if (file < 0) return nullptr;
    void* pixels = ftruncate(file, off_t(bytes)) == 0
                       ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0)
                       : MAP_FAILED;
    if (pixels == MAP_FAILED) {
        close(file);
        return nullptr;
    }
    // The server reads the pixels only; xcb closes our copy of the file once it is sent.
    const xcb_shm_seg_t segment = xcb_generate_id(connection);
    ReplyPtr<xcb_generic_error_t> refused(
        xcb_request_check(connection, xcb_shm_attach_fd_checked(connection, segment, file, 1)));
    if (refused) {
        munmap(pixels, bytes);
        return nullptr;
    }
    const xcb_window_t window = xcb_window_t(widget->winId());
    const xcb_gcontext_t context = xcb_generate_id(connection);
    const uint32_t no_exposures = 0;
    xcb_create_gc(connection, context, window, XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);
    auto* image = new X11Image{connection,
                               window,
                               context,
                               segment,
                               static_cast<uchar*>(pixels),
                               bytes,
                               QImage(static_cast<uchar*>(pixels), size.width(), size.height(),
                                      size.width() * 4, QImage::Format_RGB32),
                               false};
    // Not filled: a new memfd reads as zeros, which the server shows as black (it ignores the fourth
    // byte), and its pages stay out of memory until drawn on, so that the picture decoded at start
    // comes and goes before the window's pixels are resident.
    return image;
}

void x11_image_destroy(X11Image* image) {
    if (!image) return;
    image->image = QImage();
    xcb_free_gc(image->connection, image->context);
    xcb_shm_detach(image->connection, image->segment);  // the server's own mapping goes with it
    xcb_flush(image->connection);
    munmap(image->pixels, image->bytes);
    delete image;
}

QImage* x11_image_pixels(X11Image* image) { return &image->image; }

void x11_image_show(X11Image* image, const std::vector<QRect>& bands) {
    if (bands.empty()) return;
    // Bands run top to bottom: the box spans the first band's top to the last one's bottom.
    int left = bands.front().left(), right = bands.front().right();
    for (const QRect& r : bands) left = std::min(left, r.left()), right = std::max(right, r.right());
    const QRect box =
        QRect(QPoint(left, bands.front().top()), QPoint(right, bands.back().bottom())) & image->image.rect();
    if (box.isEmpty()) return;
    // One request for the whole list: beyond the server's request size it shows the bounding box.
    const uint64_t list_bytes = 16 + 8 * uint64_t(bands.size());
    if (bands.size() > 1 && list_bytes <= uint64_t(xcb_get_maximum_request_length(image->connection)) * 4) {
        std::vector<xcb_rectangle_t> list;
        list.reserve(bands.size());
        for (const QRect& r : bands)
            list.push_back(
                xcb_rectangle_t{int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height())});
        xcb_set_clip_rectangles(image->connection, XCB_CLIP_ORDERING_YX_BANDED, image->context, 0, 0,
                                uint32_t(list.size()), list.data());
    } else {
        const uint32_t no_clip = XCB_NONE;
        xcb_change_gc(image->connection, image->context, XCB_GC_CLIP_MASK, &no_clip);
    }
    xcb_shm_put_image(image->connection, image->window, image->context, uint16_t(image->image.width()),
                      uint16_t(image->image.height()), int16_t(box.x()), int16_t(box.y()),
                      uint16_t(box.width()), uint16_t(box.height()), int16_t(box.x()), int16_t(box.y()), 24,
                      XCB_IMAGE_FORMAT_Z_PIXMAP, 0, image->segment, 0);
    xcb_flush(image->connection);
    image->unread = true;
}

void x11_image_wait(X11Image* image) {
    if (!image->unread) return;
    ReplyPtr<xcb_get_input_focus_reply_t> answer(
        xcb_get_input_focus_reply(image->connection, xcb_get_input_focus(image->connection), nullptr));
    image->unread = false;
}
