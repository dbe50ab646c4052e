#pragma once

#include "EditorFixture.h"

#include "app/ui/EditorToolButton.h"
#include "app/ui/EditorToolbar.h"

#include <QVBoxLayout>

/// The editor under a toolbar bound to its session, in one active window, as the note editor shows them.
class ToolbarFixture : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        toolbar = new EditorToolbar;
        toolbar->setSession(&session);
        column->addWidget(toolbar);
        column->addWidget(editor.get());
        window->resize(640, 360);
        window->show();
        QApplication::setActiveWindow(window.get());
        view()->setFocus();
    }

    void TearDown() override {
        // The editor belongs to the fixture, not to the window.
        editor->setParent(nullptr);
        window.reset();
    }

    EditorToolButton* tool(const char* symbol) const { return toolbar->tool(QLatin1String(symbol)); }
    void click(const char* symbol) const { QTest::mouseClick(tool(symbol), Qt::LeftButton); }

    std::unique_ptr<QWidget> window;
    EditorToolbar* toolbar = nullptr;
};
