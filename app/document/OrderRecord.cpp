/*
 * Resets an order by assigning a default-constructed one, which also forgets m_ArchiveSeen.
 */
#include "app/document/OrderRecord.h"

void OrderRecord::Clear()
{
    *this = OrderRecord();
}
