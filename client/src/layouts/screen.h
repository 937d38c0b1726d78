#pragma once

// ============================================================================
// Writing a screen: the developer guide of the screen framework
// ============================================================================
//
// 1. A screen is a Screen (a QWidget). It takes its record, its other
//    arguments and its services through its constructor, plus the
//    ScreenContext that the frame hands it. It never builds a frame: on the
//    desktop the master layout supplies sidebar and page header; as a pushed
//    page (small screen) it shows its own app bar (components/app_bars.h).
//
//        class ElevatorDetailScreen : public Screen {
//        public:
//            ElevatorDetailScreen(Elevator elevator, const ScreenContext& context, QWidget* parent = nullptr);
//        protected:
//            void onFirstFrame() override;          // start loads here
//            QVariantMap viewState() const override; // keys this screen saves
//        };
//
// 2. Plug it into the desktop builder table: one line in the register
//    function of the screen's area (called from app/screen_areas.cpp),
//    under the screen's class name, the name the frame's body table
//    (layouts/desktop_body.cpp) already uses for it:
//
//        builders.add("ElevatorDetailScreen", [](const ScreenBuild& b) -> QWidget* {
//            return new ElevatorDetailScreen(b.args.requireRecord<Elevator>("elevator"),
//                                            b.context.service<ElevatorService>(), b.context);
//        });
//
//    b.args holds the arguments the body table names for that screen (see the
//    table's comments); requireRecord gives a clear ScreenArgumentError for a
//    missing or mistyped record, which the frame shows in the screen's place.
//    b.context has desktop = true, the RouteProvider, the screen's route and
//    the service registry (context.service<T>()); b.issues is the issue
//    facade of this build for the issue screens, b.contractForm the import
//    stepper's form state. Until a screen is added, the frame shows the
//    route's title over an empty body. The frame keeps a screen while a
//    rebuild yields the same screen with the same identity
//    ("elevator_detail_<id>") and calls onArgumentsChanged; another identity
//    starts a fresh screen.
//
//    List screens, forms and wizards stand on the screen kit: see
//    components/SCREEN_KIT.md.
//
// 3. Move between screens. Desktop: only through context.routes
//    (RouteProvider: navigateToElevatorDetail(elevator), navigateBack(), ...).
//    Small screen: pages()->push(new SomeScreen(...), onResult); a page closes
//    itself with pages()->pop(result). Check isDesktop() to choose.
//
// 4. Save and restore the view state (desktop only; both calls do nothing on
//    a pushed page). Declare the keys once in a ViewStateBinding
//    (layouts/view_state_binding.h):
//      - override viewState() to return every key you save (binding.save():
//        {"searchQuery": ..., "sortBy": ..., "scrollOffset": ...});
//      - list screens call viewStateChanged() after each change of search,
//        filter, sort, view mode, column choice or shown count;
//      - on opening read restoredViewState() (the current entry's state, else
//        the newest entry of your route) into the binding
//        (binding.restore(restoredViewState())), or take each key with its
//        typed getter: state.text("searchQuery"), state.real("scrollOffset");
//      - the frame saves viewState() once more, into the newest entry of your
//        route, when it takes the screen away; you write nothing for that.
//    Restore a scroll offset in onFirstFrame(), when the content exists
//    (binding.applyScroll()).
//
// 5. Show every message with the one snack bar: showError(text),
//    showSuccess(text), showWarning(text), showInfo(text) (components/
//    snack_bar.h). A failure's text: SnackBar::messageOf(e, "fallback").
//
// 6. After every wait check that the screen still exists before touching it:
//        QPointer<Screen> self(this);
//        auto rows = co_await service.load();
//        if (!self) co_return;
//    Timers are children of the screen, so closing it stops them.
//
// 7. Register a page-header action (issue PDF, maintenance PDF, chat call) in
//    onFirstFrame() and clear it in onLeave().
//
// Theme: colours theme/app_colors.h, text styles theme/app_typography.h
// (AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(..)),
// icons theme/app_icons.h, common views in components/ and widgets/, the
// screen kit components/SCREEN_KIT.md.
// ============================================================================

#include "models/manager_route.h"
#include "navigation/state_reader.h"
#include "services/core/service_locator.h"

#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <optional>

class PageNavigator;
class RouteProvider;

// What the frame hands every screen it builds.
struct ScreenContext {
    // Built by the master desktop layout: content only, moves through routes.
    bool desktop = false;
    RouteProvider* routes = nullptr;
    // The route the screen belongs to (desktop).
    std::optional<ManagerRoute> route;
    // The service registry the screen takes its services from.
    ServiceLocator* services = nullptr;
    // The navigation entry the screen shows (desktop); its saved state goes there.
    QString entryId;

    static ScreenContext page(ServiceLocator* services = nullptr) { return {false, nullptr, std::nullopt, services}; }
    static ScreenContext desktopScreen(RouteProvider* routes, ManagerRoute route, ServiceLocator* services = nullptr)
    {
        return {true, routes, route, services};
    }

    // The registered service; a context without a registry, or a service not
    // registered, is a ServiceNotRegistered failure naming the type.
    template <typename T>
    T& service() const
    {
        if (!services)
            throw ServiceNotRegistered(QStringLiteral("Ekranın servis kaydı yok: ") + QString::fromLatin1(typeid(T).name()));
        return services->get<T>();
    }
};

class Screen : public QWidget {
    Q_OBJECT
public:
    explicit Screen(const ScreenContext& context, QWidget* parent = nullptr);
    ~Screen() override;

    bool isDesktop() const { return m_context.desktop; }
    RouteProvider* routes() const { return m_context.routes; }
    std::optional<ManagerRoute> ownRoute() const { return m_context.route; }
    const ScreenContext& context() const { return m_context; }
    // The page stack above this screen (small screen), or none.
    PageNavigator* pages() const;

    // The state to restore from: the current entry's, else the newest entry of
    // the screen's own route. Empty off the desktop.
    StateReader restoredViewState() const;
    // Saves viewState() into the current entry (list screens, after each change).
    void viewStateChanged();

    void showError(const QString& message);
    void showSuccess(const QString& message);
    void showWarning(const QString& message);
    void showInfo(const QString& message);

    // The frame calls these; a screen does not.
    void leave();
    void applyArguments(const QVariantMap& args) { onArgumentsChanged(args); }
    // The frame kept this screen for another entry of the stack.
    void followEntry(const QString& entryId) { m_context.entryId = entryId; }
    bool handleBack() { return onBackRequested(); }
    bool hasLeft() const { return m_left; }

protected:
    // Called once, in the event-loop turn after the screen was first shown.
    virtual void onFirstFrame() {}
    // Called when the frame takes the screen away, before the final save.
    virtual void onLeave() {}
    // The frame kept this screen for a rebuild with new arguments.
    virtual void onArgumentsChanged(const QVariantMap&) {}
    // Small screen: back was pressed; return true to keep the page.
    virtual bool onBackRequested() { return false; }
    // Every key the screen saves; empty: nothing is saved.
    virtual QVariantMap viewState() const { return {}; }

    void showEvent(QShowEvent* event) override;

private:
    ScreenContext m_context;
    QPointer<RouteProvider> m_routes;
    bool m_firstFrameScheduled = false;
    bool m_left = false;
};
