pragma Singleton
import QtQuick

// Every symbol name the screens use, drawn with a Material Icons glyph of the bundled icon font.
QtObject {
    readonly property string fontFamily: "Material Icons"

    readonly property var glyphs: ({
        "arrow.clockwise": "\ue5d5",                   // refresh
        "arrow.counterclockwise": "\ue042",            // replay
        "arrow.up.arrow.down": "\ue8d5",               // swap_vert
        "bubble.left": "\ue0cb",                       // chat_bubble_outline
        "cart": "\ue8cc",                              // shopping_cart
        "cart.badge.plus": "\ue854",                   // add_shopping_cart
        "checkmark": "\ue5ca",                         // check
        "checkmark.circle": "\ue92d",                  // check_circle_outline
        "checkmark.circle.fill": "\ue86c",             // check_circle
        "checkmark.square.fill": "\ue834",             // check_box
        "exclamationmark.circle": "\ue001",            // error_outline
        "exclamationmark.triangle": "\ue002",          // warning
        "gearshape": "\ue8b8",                         // settings
        "info.circle": "\ue88f",                       // info_outline
        "line.3.horizontal.decrease": "\ue152",        // filter_list
        "line.3.horizontal.decrease.circle": "\ue152", // filter_list
        "magnifyingglass": "\ue8b6",                   // search
        "minus.circle": "\ue15d",                      // remove_circle_outline
        "plus.circle": "\ue148",                       // add_circle_outline
        "square": "\ue835"                             // check_box_outline_blank
    })

    function glyph(name) {
        return glyphs[name] ?? ""
    }
}
