#pragma once
#include "engine/layout/LayoutLoader.h"
