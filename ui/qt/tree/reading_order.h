#pragma once

class QWidget;

namespace ui::qt::detail {

// Qt's focus chain and a widget's list of children (which its accessible object
// reports to a screen reader as its children, in that order) keep the order in
// which widgets joined the window and their parent, which need not be the order
// of the screen: a rebuild that brings a new widget in above older ones would
// have Tab and the screen reader reach it last. So once mounted, and after each
// frame that made widgets, both follow the layouts, which place everything in
// the order a person reads it: the focus chain is threaded anew, and children
// that stand out of order are raised in reading order, which also keeps a later
// sibling drawn over an earlier one.
void walkInReadingOrder(QWidget* window);

}  // namespace ui::qt::detail
