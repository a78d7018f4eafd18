#include "book/opening_book.h"

// The book is not built yet: nothing is opened and no book move is ever played.
void seedBookRandom(int64_t) {}
void openBook() {}
void closeBook() {}
Move probeBook(int) { return 0; }
int64_t findBookKey(HashKey) { return -1; }
void writeBookAnnotation(int64_t, uint32_t) {}
