// Test helper: waits for a mapped top-level window with WM_PROTOCOLS on the X display, then
// sends it a close request (WM_DELETE_WINDOW), as a window manager's close button does.
// Just before, it prints where the window stands on the screen: "geometry X Y WIDTH HEIGHT",
// and under a window manager where its frame stands: "frame X Y WIDTH HEIGHT".
// Usage: xclose [delay-ms]. Exit 0 once sent, 1 when no window showed within 30 seconds.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

bool takes_protocols(xcb_connection_t* c, xcb_window_t window, xcb_atom_t protocols) {
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, protocols, XCB_ATOM_ATOM, 0, 16), nullptr);
    const bool takes = property != nullptr && xcb_get_property_value_length(property) > 0;
    std::free(property);
    return takes;
}

// A viewable window below parent, depth levels down at most, that takes WM_PROTOCOLS, or
// XCB_WINDOW_NONE.
xcb_window_t find_client(xcb_connection_t* c, xcb_window_t parent, xcb_atom_t protocols,
                         int depth) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr);
    if (tree == nullptr) {
        return XCB_WINDOW_NONE;
    }
    xcb_window_t found = XCB_WINDOW_NONE;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && found == XCB_WINDOW_NONE; ++i) {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        const bool viewable =
            attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (!viewable) {
            continue;
        }
        if (takes_protocols(c, children[i], protocols)) {
            found = children[i];
        } else if (depth > 1) {
            found = find_client(c, children[i], protocols, depth - 1);
        }
    }
    std::free(tree);
    return found;
}

// The program's window: a child of the root, or inside the frame a window manager put it
// in. frame: the child of the root that holds it (the window itself when unframed).
xcb_window_t find_window(xcb_connection_t* c, xcb_window_t root, xcb_atom_t protocols,
                         xcb_window_t* frame) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (tree == nullptr) {
        return XCB_WINDOW_NONE;
    }
    xcb_window_t found = XCB_WINDOW_NONE;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && found == XCB_WINDOW_NONE; ++i) {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        const bool viewable =
            attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (!viewable) {
            continue;
        }
        if (takes_protocols(c, children[i], protocols)) {
            found = children[i];
        } else {
            found = find_client(c, children[i], protocols, 3);
        }
        if (found != XCB_WINDOW_NONE) {
            *frame = children[i];
        }
    }
    std::free(tree);
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    const int delay_ms = argc > 1 ? std::atoi(argv[1]) : 0;
    int screen_number = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen_number);
    if (xcb_connection_has_error(c) != 0) {
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t delete_window = atom(c, "WM_DELETE_WINDOW");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_window_t frame = XCB_WINDOW_NONE;
    while (window == XCB_WINDOW_NONE) {
        if (std::chrono::steady_clock::now() > deadline) {
            return 1;
        }
        window = find_window(c, root, protocols, &frame);
        if (window == XCB_WINDOW_NONE) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    const auto print = [&](const char* what, xcb_window_t shown) {
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(c, xcb_get_geometry(c, shown), nullptr);
        xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, shown, root, 0, 0), nullptr);
        if (geometry != nullptr && origin != nullptr) {
            std::printf("%s %d %d %d %d\n", what, origin->dst_x, origin->dst_y, geometry->width,
                        geometry->height);
            std::fflush(stdout);
        }
        std::free(geometry);
        std::free(origin);
    };
    print("geometry", window);
    // Under a window manager, the frame with its title bar: what the screen must hold.
    if (frame != window) {
        print("frame", frame);
    }
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = protocols;
    event.data.data32[0] = delete_window;
    event.data.data32[1] = XCB_CURRENT_TIME;
    // A checked request waits for the server's answer: a client that disconnects right after
    // a plain flush can have its request dropped, which looks like an ignored close.
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_send_event_checked(c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                                    reinterpret_cast<const char*>(&event)));
    const bool sent = error == nullptr;
    std::free(error);
    std::fprintf(stderr, "xclose: sent to 0x%x\n", window);
    xcb_disconnect(c);
    return sent ? 0 : 3;
}
