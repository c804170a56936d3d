// The program's own start-up of the shared data blocks, compiled into the unit tests so that
// their fixtures start the host as kora does and follow it when it changes.
#include "app/startup.cpp"
