/*
 * Resets an order record to its freshly constructed state by assignment.
 */
#include "app/OrderRecord.h"

void OrderRecord::Clear()
{
    *this = OrderRecord();
}
