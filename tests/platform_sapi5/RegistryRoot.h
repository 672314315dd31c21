#pragma once

#include "TempRegistry.h"

// Every test of this module keeps its registry in a folder of its own.
using PrivateRegistry = TempRegistryTest;
