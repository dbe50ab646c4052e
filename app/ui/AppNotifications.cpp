/*
 * Returns the one process-wide object, built on the first call.
 */
#include "app/ui/AppNotifications.h"

AppNotifications& AppNotifications::instance() {
    static AppNotifications notifications;
    return notifications;
}
