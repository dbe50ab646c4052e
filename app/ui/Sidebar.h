#pragma once

#include "app/services/NavigationItem.h"

#include <QList>
#include <QTimer>
#include <QWidget>

class AppModel;
class BrandImage;
class QToolButton;
class QVBoxLayout;
class SidebarRow;

/// The left column of the main window, 222 pixels wide on the sidebar colour: the brand, the navigation
/// rows "Oggi" (with the count of ready cards), "Libreria" and "Attività", the section "I tuoi mazzi"
/// with its plus button and the list of decks, and a footer with the settings link and the help button.
/// It follows the model and reports what the user picks; the window decides what happens.
class Sidebar : public QWidget {
    Q_OBJECT

public:
    explicit Sidebar(AppModel& model, QWidget* parent = nullptr);

    /// Rebuilds the deck list, the badge and the highlight from the model. It happens by itself once
    /// control returns to the event loop after the model changed.
    void refresh();

    SidebarRow* todayRow() const { return m_today; }
    SidebarRow* libraryRow() const { return m_library; }
    SidebarRow* activityRow() const { return m_activity; }
    /// One row per deck, in library order.
    const QList<SidebarRow*>& deckRows() const { return m_deckRows; }

signals:
    void itemChosen(const NavigationItem& item);
    void newDeckRequested();
    void settingsRequested();
    void helpRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildBrand();
    QWidget* buildFooter();
    void restyle();

    AppModel& m_model;
    BrandImage* m_symbol = nullptr;
    BrandImage* m_wordmark = nullptr;
    SidebarRow* m_today = nullptr;
    SidebarRow* m_library = nullptr;
    SidebarRow* m_activity = nullptr;
    QVBoxLayout* m_deckList = nullptr;
    QList<SidebarRow*> m_deckRows;
    QToolButton* m_settings = nullptr;
    QTimer m_refresh;
};
