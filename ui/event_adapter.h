// The one way event handlers are connected: whatever escapes a handler goes to the application's
// default handling, so no error ever unwinds through Qt.
#pragma once

#include <QObject>
#include <utility>

#include "ui/application.h"

namespace tersanova {

// Runs a handler; an error that escapes it is handed to the application's default handling.
template <class Handler>
void RunGuarded(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        HandleEscapedException();
    }
}

// Connects a signal of sender to receiver's handler, which receives the sender.
template <class Sender, class Signal, class Receiver>
QMetaObject::Connection ConnectHandler(Sender* sender, Signal signal, Receiver* receiver,
                                       void (Receiver::*handler)(QObject* sender)) {
    return QObject::connect(sender, signal, receiver, [sender, receiver, handler] {
        RunGuarded([&] { (receiver->*handler)(sender); });
    });
}

}  // namespace tersanova
