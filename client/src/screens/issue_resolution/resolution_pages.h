#pragma once

class ElevatorApp;
class ServiceLocator;

// The issue resolution as a page: "ResolveIssueScreen" with {"issue": the
// wrapped Issue record}.
void registerIssueResolutionPages(ElevatorApp& app, ServiceLocator& registry);
