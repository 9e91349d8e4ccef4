#pragma once

// What the thread-start shim asks of the system, one file per platform.
#include <pthread.h>

namespace vireska::testing {

using PthreadCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

// The pthread_create the shim stands in front of.
PthreadCreate NextPthreadCreate();

// Tells stderr that a start was refused, safely from any thread.
void SayThreadStartRefused();

} // namespace vireska::testing
