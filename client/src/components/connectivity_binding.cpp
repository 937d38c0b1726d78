/*
 * Ties a banner to the connectivity service: the constructor takes the connected flag's current
 * value, and followConnectivity() adds the server flag and both change signals.
 */
#include "components/connectivity_binding.h"

#include "services/connectivity_helper_service.h"

ConnectivityBanner* bindConnectivityBanner(QWidget* child, ConnectivityHelperService& connectivity,
                                           ConnectivityBanner::Options options, ConnectivityBanner::Timing timing,
                                           QWidget* parent)
{
    auto* banner = new ConnectivityBanner(child, connectivity.isConnected(), std::move(options), timing, parent);
    followConnectivity(banner, connectivity);
    return banner;
}

void followConnectivity(ConnectivityBanner* banner, ConnectivityHelperService& connectivity)
{
    banner->setServerUnreachable(connectivity.isServerUnreachable());
    QObject::connect(&connectivity, &ConnectivityHelperService::serverUnreachableChanged, banner,
                     &ConnectivityBanner::setServerUnreachable);
    // Only later changes arrive here, so a banner passed in must have been built with the current
    // connected flag.
    QObject::connect(&connectivity, &ConnectivityHelperService::connectedChanged, banner,
                     &ConnectivityBanner::setConnected);
}
