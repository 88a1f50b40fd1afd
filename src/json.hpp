#pragma once
// Records are written with their keys in declared order, so every JSON value is ordered.
#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
