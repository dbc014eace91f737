#pragma once
// Every window connects its handlers through ConnectGuarded: an error that escapes a handler is
// shown in an error box and the program goes on, instead of unwinding through Qt's event loop
// (which ends the process). Overridden event functions wrap their bodies in ReportErrors.
#include <QObject>

#include <type_traits>

#include "toolkit/ErrorReport.h"

// Connects `signal` of `sender` to `handler`, which runs in `context`'s thread and goes with
// `context`. The handler may take the signal's arguments or none.
template <class Sender, class Signal, class Handler>
QMetaObject::Connection ConnectGuarded(Prompts& prompts, Sender* sender, Signal signal, QObject* context,
                                       Handler handler)
{
    Prompts* shown = &prompts;
    return QObject::connect(sender, signal, context, [shown, handler](auto&&... args) {
        ReportErrors(*shown, [&] {
            if constexpr (std::is_invocable_v<const Handler&, decltype(args)...>)
                handler(args...);
            else
                handler();
        });
    });
}
