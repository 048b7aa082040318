#pragma once
// Keeps a Qt object in step with the update service: `refresh` runs now and after every change of
// the service's observable state, for as long as `owner` lives.

#include "Pierwick/updates/Updater.h"

#include <QObject>

namespace pierwick::UpdaterBinding {

inline void bind(QObject* owner, Updater& updater, std::function<void()> refresh) {
    // A child of `owner` holds the subscription, so it ends with the owner.
    struct Holder final : QObject {
        using QObject::QObject;
        Subscription subscription;
    };
    auto* holder = new Holder(owner);
    refresh();
    holder->subscription = updater.observe(std::move(refresh));
}

} // namespace pierwick::UpdaterBinding
