#pragma once
#include "widgets/Look.h"
