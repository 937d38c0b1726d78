#pragma once

#include "components/connectivity_banner.h"

class ConnectivityHelperService;

// A connectivity banner over `child` that follows the program's connected
// flag: it starts from the flag's current value and hears every change.
ConnectivityBanner* bindConnectivityBanner(QWidget* child, ConnectivityHelperService& connectivity,
                                           ConnectivityBanner::Options options = {},
                                           ConnectivityBanner::Timing timing = {}, QWidget* parent = nullptr);
// A banner made elsewhere hears the flag and whom to blame from now on.
void followConnectivity(ConnectivityBanner* banner, ConnectivityHelperService& connectivity);
