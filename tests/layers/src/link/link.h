#include "cube/probe.h"
