#pragma once

// The C library that reads Jet / ACE files. Its header includes glib inside an extern "C" block,
// which fails for C++ unless glib comes first.
#include <glib.h>
#include <mdbtools.h>
