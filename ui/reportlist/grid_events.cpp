/*
 * Defines the two event types of the list control's parent notifications.
 */
#include "ui/reportlist/grid_events.h"

wxDEFINE_EVENT(EVT_GRID_SORTED, GridNotifyEvent);
wxDEFINE_EVENT(EVT_GRID_CELLEDITED, GridNotifyEvent);
