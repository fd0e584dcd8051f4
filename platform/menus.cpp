/*
 * Keeps one process-wide table from (name, index) to a menu action and lets callers read or switch
 * that action's state by its key. The free functions look the action up through item(); on null
 * the readers return false or an empty text. Entries are QPointers, so an action deleted elsewhere
 * reads as null instead of dangling.
 */
#include "platform/menus.h"

#include <QAction>

namespace hx {

MenuItems& MenuItems::instance()
{
    static MenuItems items;
    return items;
}

void MenuItems::add(const QString& name, int index, QAction* action)
{
    // Adding a key that is already present replaces its earlier action.
    items_.insert(qMakePair(name, index), action);
}

void MenuItems::clear()
{
    items_.clear();
}

QAction* MenuItems::item(const QString& name, int index) const
{
    auto it = items_.constFind(qMakePair(name, index));
    return it == items_.constEnd() ? nullptr : it->data();
}

QList<QAction*> MenuItems::all() const
{
    QList<QAction*> list;
    for (const QPointer<QAction>& a : items_)
        if (a)
            list.append(a.data());
    return list;
}

void SetMenuEnabled(const QString& name, int index, bool enabled)
{
    if (QAction* a = MenuItems::instance().item(name, index))
        a->setEnabled(enabled);
}

void SetMenuChecked(const QString& name, int index, bool checked)
{
    if (QAction* a = MenuItems::instance().item(name, index)) {
        // Must come before setChecked, which has no effect on an action that is not checkable.
        a->setCheckable(true);
        a->setChecked(checked);
    }
}

void SetMenuCaption(const QString& name, int index, const QString& caption)
{
    if (QAction* a = MenuItems::instance().item(name, index))
        a->setText(caption);
}

bool MenuEnabled(const QString& name, int index)
{
    QAction* a = MenuItems::instance().item(name, index);
    return a && a->isEnabled();
}

bool MenuChecked(const QString& name, int index)
{
    QAction* a = MenuItems::instance().item(name, index);
    return a && a->isChecked();
}

QString MenuCaption(const QString& name, int index)
{
    QAction* a = MenuItems::instance().item(name, index);
    return a ? a->text() : QString();
}

} // namespace hx
