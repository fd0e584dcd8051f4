#include "platform/registry.h"

#include "platform/form.h"

#include <QMdiSubWindow>

namespace hx {

Registry& Registry::instance()
{
    static Registry reg;
    return reg;
}

void Registry::registerWindow(const QString& id, Factory factory)
{
    factories_.insert(id, std::move(factory));
}

bool Registry::isRegistered(const QString& id) const
{
    return factories_.contains(id);
}

Form* Registry::load(const QString& id)
{
    if (Form* f = find(id))
        return f;
    auto it = factories_.constFind(id);
    if (it == factories_.constEnd())
        return nullptr;
    Form* f = (*it)();
    if (!f)
        return nullptr;
    open_.insert(id, f);
    order_.append(id);
    {
        Form::HandlerGuard guard(f);
        f->onLoad();
    }
    // A load handler may unload its own window (a failed start); the caller
    // then gets nothing back.
    return find(id);
}

Form* Registry::show(const QString& id)
{
    Form* f = load(id);
    if (!f)
        return nullptr;
    if (f->isChildWindow() && attach_) {
        attach_(f);
        {
            Form::HandlerGuard guard(f);
            f->onPlaced();
        }
        if (!find(id))
            return nullptr;
        if (activate_)
            activate_(f);
    } else {
        f->show();
        f->raise();
        f->activateWindow();
    }
    return find(id);
}

void Registry::unload(const QString& id)
{
    Form* f = find(id);
    if (!f || unloading_.contains(id))
        return;
    unloading_.insert(id);
    {
        Form::HandlerGuard guard(f);
        f->onUnload();
    }
    unloading_.remove(id);
    // The handler may already have removed the window (it unloaded itself).
    if (find(id) != f)
        return;
    open_.remove(id);
    order_.removeAll(id);
    QWidget* outer = f;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(f->parentWidget()))
        outer = sub;
    outer->hide();
    // Deleted from the event loop once no handler of the window runs any
    // more: a handler waiting in a nested event loop (a message box) keeps
    // its window alive until it returns.
    f->releaseWhenIdle();
}

void Registry::unloadList(const QStringList& ids)
{
    for (const QString& id : ids)
        unload(id);
}

void Registry::unloadAll()
{
    for (QStringList ids = openIds(); !ids.isEmpty(); ids = openIds()) {
        const QString id = ids.last();
        unload(id);
        if (find(id)) // a window that refuses to go would loop for ever
            break;
    }
}

bool Registry::queryClose()
{
    const QStringList ids = openIds();
    for (auto it = ids.crbegin(); it != ids.crend(); ++it) {
        Form* f = find(*it);
        if (!f)
            continue;
        Form::HandlerGuard guard(f);
        if (!f->queryClose())
            return false;
    }
    return true;
}

bool Registry::isOpen(const QString& id) const
{
    return find(id) != nullptr;
}

bool Registry::isUnloading(const QString& id) const
{
    return unloading_.contains(id);
}

Form* Registry::find(const QString& id) const
{
    auto it = open_.constFind(id);
    if (it == open_.constEnd())
        return nullptr;
    return it->data();
}

QStringList Registry::openIds() const
{
    QStringList ids;
    for (const QString& id : order_)
        if (find(id))
            ids.append(id);
    return ids;
}

void Registry::setHost(Host attach, HostActivate activate)
{
    attach_ = std::move(attach);
    activate_ = std::move(activate);
}

void Registry::clearHost()
{
    attach_ = nullptr;
    activate_ = nullptr;
}

void Registry::reset()
{
    for (auto it = open_.begin(); it != open_.end(); ++it) {
        if (Form* f = it->data()) {
            QWidget* outer = f;
            if (auto* sub = qobject_cast<QMdiSubWindow*>(f->parentWidget()))
                outer = sub;
            delete outer;
        }
    }
    open_.clear();
    order_.clear();
    unloading_.clear();
    factories_.clear();
    clearHost();
}

} // namespace hx
