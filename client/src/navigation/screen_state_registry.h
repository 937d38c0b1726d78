#pragma once

#include "models/manager_route.h"

#include <QHash>
#include <QVariantMap>

#include <functional>
#include <optional>

// Parts of the default list and form states; each toJson() gives the map the
// entry starts with. A value given as "none" is present as a null QVariant.
class SerializableScreenState {
public:
    virtual ~SerializableScreenState() = default;
    virtual QVariantMap toJson() const = 0;
};

class FilterState : public SerializableScreenState {
public:
    QString searchQuery;
    std::optional<QString> selectedDistrict;
    std::optional<QString> selectedTechnicianId;
    std::optional<QString> selectedCustomerId;
    std::optional<QString> statusFilter;
    QVariantMap toJson() const override;
};

class SortState : public SerializableScreenState {
public:
    QString sortBy = QStringLiteral("nameAsc");
    bool sortAscending = true;
    QVariantMap toJson() const override;
};

class ViewState : public SerializableScreenState {
public:
    bool isListView = true;
    bool groupByDistrict = false;
    QHash<QString, bool> columnVisibility;
    QVariantMap toJson() const override;
};

class PaginationState : public SerializableScreenState {
public:
    int displayedItemCount = 50;
    double scrollOffset = 0.0;
    QVariantMap toJson() const override;
};

class ListScreenState : public SerializableScreenState {
public:
    FilterState filter;
    SortState sort;
    ViewState view;
    PaginationState pagination;
    QVariantMap toJson() const override;
};

class FormScreenState : public SerializableScreenState {
public:
    std::optional<QString> entityId;
    QVariantMap formData;
    bool isDirty = false;
    QVariantMap toJson() const override;
};

// The starting view state of a new entry, per route.
class ScreenStateRegistry {
public:
    using Factory = std::function<QVariantMap()>;

    // The one registry of the program.
    static ScreenStateRegistry& instance();

    ScreenStateRegistry() = default;

    // A second registration for the same route replaces the first.
    void registerStateFactory(ManagerRoute route, Factory factory);
    // A new map each call; an empty one for a route without a factory.
    QVariantMap createDefaultState(ManagerRoute route) const;
    // Every route but the elevator map (34 factories).
    void initializeDefaultFactories();
    int factoryCount() const { return static_cast<int>(m_factories.size()); }

private:
    QHash<ManagerRoute, Factory> m_factories;
};
