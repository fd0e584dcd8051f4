/*
 * Centres a child in its parent, or in the MDI viewport when it sits in a sub-window.
 */
#include "platform/center.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace hx {

void CenterChildForm(QWidget* parent, QWidget* child)
{
    if (!parent || !child)
        return;
    auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget());
    // The sub-window is the frame that moves; moving the inner widget would only shift it within
    // that frame.
    QWidget* outer = sub ? static_cast<QWidget*>(sub) : child;
    if (parent->isMinimized() || parent->isMaximized() || outer->isMinimized() || outer->isMaximized())
        return;
    QWidget* area = parent;
    if (sub && sub->mdiArea())
        area = sub->mdiArea()->viewport();
    const int top = (area->height() - outer->height()) / 2;
    const int left = (area->width() - outer->width()) / 2;
    if (top < 0 || left < 0)
        return;
    outer->move(left, top);
}

} // namespace hx
