#pragma once

#include "app/services/AppModel.h"
#include "app/services/Task.h"
#include "support/Futures.h"

#include <QFuture>
#include <QString>

/// Runs the event loop until `future` has finished, then gives the message of the failure it carries as
/// the user reads it; "<no failure>" when it finished without one.
template <typename T> QString failureOf(QFuture<T> future) {
    waitFor(future);
    try {
        resultOf(future);
    } catch (...) {
        return messageOf(std::current_exception());
    }
    return QStringLiteral("<no failure>");
}
