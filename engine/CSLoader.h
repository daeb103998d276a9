#pragma once
#include "engine/LayoutLoader.h"
