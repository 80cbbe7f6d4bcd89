/*
 * Holds two complete Qt style sheets as constant strings and hands out one of them by mode. Their
 * rules find widgets by class, by object name and by the "active" property, so renaming an object
 * elsewhere silently drops its look. Order matters where selectors weigh the same: the QWidget
 * rule matches every widget and must stay first, or its background would override those of
 * buttons, fields and lists. Likewise :pressed follows :hover, because a button under the mouse is
 * in both states, and :checked follows both. A property changed at run time shows only once the
 * widget's style is polished again.
 */
#include "themes.h"

// Object names and the dynamic property "active" are set by the window and the panes.

const char* const LIGHT_STYLE = R"css(
QMainWindow, QWidget {
    background: #f4f1ed;
    color: #262a2f;
}
QDialog {
    background: #f4f1ed;
}
QFrame#paneHeader {
    background: #ebe8e2;
    border: 1px solid #d6d1c8;
    border-radius: 8px;
}
QFrame#paneHeader[active="true"] {
    background: #e3ece7;
    border-color: #789788;
}
QFrame#readerCard {
    background: #fffdf9;
    border: 1px solid #d8d2c8;
    border-radius: 8px;
}
QFrame#readerCard[active="true"] {
    border: 2px solid #789788;
}
QTextBrowser {
    background: transparent;
    border: none;
    padding: 12px;
    selection-background-color: #cfe0d8;
    selection-color: #17201d;
}
QComboBox, QLineEdit, QSpinBox {
    background: #fffdf9;
    color: #262a2f;
    border: 1px solid #c8c2ba;
    border-radius: 6px;
    padding: 5px 8px;
}
QComboBox:hover, QLineEdit:hover, QSpinBox:hover {
    border-color: #9ea89f;
}
QComboBox:focus, QLineEdit:focus, QSpinBox:focus {
    border: 1px solid #789788;
    background: #ffffff;
}
QPushButton, QToolButton {
    background: #ece9e3;
    color: #2c3035;
    border: 1px solid #c9c3ba;
    border-radius: 6px;
    padding: 6px 10px;
}
QPushButton:hover, QToolButton:hover {
    background: #e3e7e2;
    border-color: #9cac9f;
}
QPushButton:pressed, QToolButton:pressed {
    background: #d8ded6;
}
QPushButton:checked, QToolButton:checked {
    background: #dbe8e1;
    border-color: #789788;
    color: #244239;
}
QToolButton#lockButton:checked {
    background: #dee8f2;
    border-color: #7b93ad;
    color: #243f5d;
}
QToolButton#searchButton {
    background: #f1e7e6;
    border-color: #caa7a3;
    color: #633a38;
}
QToolButton#searchButton:hover {
    background: #ead8d6;
    border-color: #b8847f;
}
QToolButton#randomButton {
    background: #e6ecef;
    border-color: #9eb6c1;
    color: #294653;
}
QToolButton#randomButton:hover {
    background: #d9e5e9;
    border-color: #7ea1ae;
}
QToolButton#settingsButton {
    background: #e8e4ed;
    border-color: #b7aac4;
    color: #473956;
}
QToolButton#settingsButton:hover {
    background: #ded8e7;
    border-color: #9e8eb0;
}
QSplitter::handle {
    background: #d6d1c8;
}
QSplitter::handle:horizontal {
    width: 9px;
    margin: 4px 0;
    border-radius: 4px;
}
QSplitter::handle:hover {
    background: #789788;
}
QSlider::groove:horizontal {
    height: 5px;
    background: #d7d2ca;
    border-radius: 2px;
}
QSlider::handle:horizontal {
    width: 16px;
    margin: -6px 0;
    background: #789788;
    border: 1px solid #5f7f70;
    border-radius: 8px;
}
QListWidget {
    background: #fffdf9;
    border: 1px solid #d8d2c8;
    border-radius: 7px;
    padding: 4px;
}
QListWidget::item {
    padding: 7px;
    border-radius: 5px;
}
QListWidget::item:selected {
    background: #dbe8e1;
    color: #1f332d;
}
)css";

// A rule added to one sheet belongs in the other too, at the same place. The sizes match those of
// the light sheet, so switching modes moves nothing; QTextBrowser names its text colour here,
// where the light sheet leaves it to the QWidget rule. Rules with an object name outweigh plain
// class rules: a pressed searchButton keeps its own hover colours, not the general :pressed ones,
// and an active readerCard changes its border from 1px to 2px but keeps the 8px radius. The slider
// handle's margin of -6px lets it overhang the 5px groove on both sides, 5 + 6 + 6 = 17px tall.
const char* const DARK_STYLE = R"css(
QMainWindow, QWidget {
    background: #18191b;
    color: #eee9e1;
}
QDialog {
    background: #18191b;
}
QFrame#paneHeader {
    background: #232528;
    border: 1px solid #3a3e42;
    border-radius: 8px;
}
QFrame#paneHeader[active="true"] {
    background: #24302d;
    border-color: #90b6a3;
}
QFrame#readerCard {
    background: #202225;
    border: 1px solid #3a3e42;
    border-radius: 8px;
}
QFrame#readerCard[active="true"] {
    border: 2px solid #90b6a3;
}
QTextBrowser {
    background: transparent;
    border: none;
    padding: 12px;
    color: #eee9e1;
    selection-background-color: #426456;
    selection-color: #f8f5ef;
}
QComboBox, QLineEdit, QSpinBox {
    background: #24272a;
    color: #eee9e1;
    border: 1px solid #4b5055;
    border-radius: 6px;
    padding: 5px 8px;
}
QComboBox:hover, QLineEdit:hover, QSpinBox:hover {
    border-color: #687077;
}
QComboBox:focus, QLineEdit:focus, QSpinBox:focus {
    border: 1px solid #90b6a3;
    background: #272b2e;
}
QPushButton, QToolButton {
    background: #292c30;
    color: #eee9e1;
    border: 1px solid #4b5055;
    border-radius: 6px;
    padding: 6px 10px;
}
QPushButton:hover, QToolButton:hover {
    background: #32363a;
    border-color: #687077;
}
QPushButton:pressed, QToolButton:pressed {
    background: #3a403d;
}
QPushButton:checked, QToolButton:checked {
    background: #2f453d;
    border-color: #90b6a3;
    color: #dff1e9;
}
QToolButton#lockButton:checked {
    background: #2b3d54;
    border-color: #8ba8c6;
    color: #e2efff;
}
QToolButton#searchButton {
    background: #3a2d31;
    border-color: #9b7478;
    color: #f1d8da;
}
QToolButton#searchButton:hover {
    background: #463438;
    border-color: #bc8f94;
}
QToolButton#randomButton {
    background: #29363b;
    border-color: #7194a0;
    color: #dceff5;
}
QToolButton#randomButton:hover {
    background: #314249;
    border-color: #8db2bf;
}
QToolButton#settingsButton {
    background: #332d3b;
    border-color: #837293;
    color: #eadff4;
}
QToolButton#settingsButton:hover {
    background: #3f3748;
    border-color: #9b88ad;
}
QSplitter::handle {
    background: #3a3e42;
}
QSplitter::handle:horizontal {
    width: 9px;
    margin: 4px 0;
    border-radius: 4px;
}
QSplitter::handle:hover {
    background: #90b6a3;
}
QSlider::groove:horizontal {
    height: 5px;
    background: #3e4347;
    border-radius: 2px;
}
QSlider::handle:horizontal {
    width: 16px;
    margin: -6px 0;
    background: #90b6a3;
    border: 1px solid #b7d5c7;
    border-radius: 8px;
}
QListWidget {
    background: #202225;
    border: 1px solid #3a3e42;
    border-radius: 7px;
    padding: 4px;
}
QListWidget::item {
    padding: 7px;
    border-radius: 5px;
}
QListWidget::item:selected {
    background: #2f453d;
    color: #e8f5ef;
}
)css";

// Only picks the text and applies nothing: the caller sets the sheet, and does so again after the
// mode changes. Setting a sheet in Qt replaces the earlier one whole, so a rule found in just one
// of the two would vanish on switching.
QString style_sheet(bool dark_mode) {
    // Builds a new QString at each call, decoding the literal as UTF-8 up to its terminating zero.
    // Both pointers are constants fixed before any code runs, so the call does not depend on
    // start-up order.
    return QString::fromUtf8(dark_mode ? DARK_STYLE : LIGHT_STYLE);
}
