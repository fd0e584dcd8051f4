#include "platform/form.h"

#include "platform/registry.h"

#include <QCloseEvent>
#include <QMdiSubWindow>

namespace hx {

Form::Form(const QString& id, QWidget* parent) : QWidget(parent), id_(id)
{
    setObjectName(id);
}

Form::HandlerGuard::HandlerGuard(Form* form) : form_(form)
{
    ++form_->running_;
}

Form::HandlerGuard::~HandlerGuard()
{
    if (--form_->running_ == 0 && form_->deletePending_) {
        form_->deletePending_ = false;
        form_->deleteOuterLater();
    }
}

void Form::releaseWhenIdle()
{
    unloaded_ = true;
    if (running_ > 0)
        deletePending_ = true;
    else
        deleteOuterLater();
}

void Form::deleteOuterLater()
{
    QWidget* outer = this;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        outer = sub;
    outer->deleteLater();
}

void Form::setFixedWindowSize(const QSize& size)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    // The sub-window first: a window that grew inside a sub-window not yet
    // grown would leave the uncovered part unpainted.
    if (sub)
        sub->setFixedSize(size + (sub->size() - this->size()));
    setFixedSize(size);
}

void Form::closeEvent(QCloseEvent* event)
{
    Registry& reg = Registry::instance();
    if (reg.find(id_) == this && !reg.isUnloading(id_)) {
        event->ignore();
        if (!queryClose())
            return;
        // The question may have run the event loop, and the window may have
        // gone meanwhile.
        if (reg.find(id_) == this && !reg.isUnloading(id_))
            reg.unload(id_);
        return;
    }
    event->accept();
}

} // namespace hx
