/*
 * Throws the lists' index error with the offending index and the count it was checked against in
 * the message.
 */
#include "Shared/OvList.h"

#include <string>

namespace penmark::detail {

void RaiseListIndexError(int32_t Index, int32_t Count) {
  throw rtl::EArgumentOutOfRangeException("List index out of bounds (" + std::to_string(Index) +
                                          "); list has " + std::to_string(Count) + " items");
}

}  // namespace penmark::detail
