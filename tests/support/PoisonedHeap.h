// A heap that poisons what is freed, for the test programs that link PoisonedHeap.cpp (it replaces
// the program's operator new and delete): every freed block is filled with 0xDB bytes and held
// back for a while before it really goes. A freed toolkit object read afterwards gives pointers
// and a table of virtual functions made of 0xDB bytes, which fault at once; one written afterwards
// is found when its block leaves the quarantine or when DamagedFreedBlocks looks.
#pragma once

#include <cstddef>

namespace zt::test {

// Whether the poisoning operator delete is the program's.
bool HeapIsPoisoned();
// Looks at every block still held: the number of freed blocks found written to since they were
// freed, over the whole run (it never goes down).
size_t DamagedFreedBlocks();

}  // namespace zt::test
