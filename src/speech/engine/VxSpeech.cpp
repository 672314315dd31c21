#include "VxSpeech.h"

TVxSpeech *msMain = nullptr;
