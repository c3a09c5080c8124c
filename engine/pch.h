// Precompiled for every engine source: Boost.Python is the heaviest header the engine uses.
#pragma once
#include <boost/python.hpp>
#include <memory>
#include <string>
#include <vector>
#include <map>
#include <functional>
