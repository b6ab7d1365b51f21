#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "earthview/kml.h"
#include "earthview/viewer_interface.h"
#include "platform/exception.h"

// An error of the viewer, passed on to the caller of a view operation.
class EGEError : public Exception {
  public:
    using Exception::Exception;
};

// The viewer's application object as the panel holds it: made empty, then
// connected (loading the viewer). Connecting again while connected does
// nothing.
class TKHInterface {
  public:
    // Makes the application object; throws when the viewer cannot start.
    using TConnector = std::function<std::unique_ptr<IEarthApplication>()>;

    explicit TKHInterface(TConnector Connector) : Connector_(std::move(Connector)) {}
    void Connect();
    bool Connected() const { return App_ != nullptr; }
    // The application object; EGEError while not connected.
    IEarthApplication& App() const;

  private:
    TConnector Connector_;
    std::unique_ptr<IEarthApplication> App_;
};

// A connector that loads the viewer plugin from PluginFile; a missing or
// unusable file is a failed connection.
TKHInterface::TConnector PluginConnector(std::string PluginFile);

// The panel's timer intervals: 500 ms between connection steps, 1000 ms
// after an error in a step, 100 ms between watches of the viewer's window.
// Tests shorten them.
struct TGEPanelIntervals {
    std::chrono::milliseconds Connect{500};
    std::chrono::milliseconds Reconnect{1000};
    std::chrono::milliseconds Watch{100};
};

// The viewer's main window: a top-level plain widget titled "Google Earth",
// else "Google Earth Pro", else "Google Earth Plus"; none when there is none.
QWidget* FindGEWindow();

// The saved rectangle of the viewer's window fitted to a screen of
// ScreenWidth x ScreenHeight pixels.
QRect ClampToScreen(const QRect& Saved, int ScreenWidth, int ScreenHeight);

// What the panel reports to the main window (the window's WMGE codes).
inline constexpr int kGEStepDone = 0;      // a connection step that had a viewer ended
inline constexpr int kGETimedOut = 5;      // the fifth failed connection step
inline constexpr int kGEDisconnected = 6;  // the view was given back, the viewer told to close
inline constexpr int kGEEmbedded = 7;      // the viewer's render widget is in the panel

// The panel that shows the viewer inside the main window. It connects step
// by step on a timer, embeds the viewer's render widget by re-parenting it
// and gives it back at release, reporting each stage by a signal. The
// signals are emitted inside the step; a receiver that works with the view
// connects them queued, so that it acts after the step has ended.
class TGEPanel final : public QWidget {
    Q_OBJECT

  public:
    explicit TGEPanel(TKHInterface::TConnector Connector, QWidget* Parent = nullptr,
                      TGEPanelIntervals Intervals = {});
    ~TGEPanel() override;
    TGEPanel(const TGEPanel&) = delete;
    TGEPanel& operator=(const TGEPanel&) = delete;

    bool Active() const { return Active_; }
    // True starts connecting (with the viewer's layer list read afresh),
    // False gives the view back (or stops a connection under way).
    void SetActive(bool Value);
    void ReadLayers();

    // View operations.
    TGEViewPoint GetViewCenter();
    void GotoKML(const std::string& KML);
    void GotoPlacemark(TKML Placemark);
    void ShowLayer(const QString& LayerName, bool Visible);
    void GrabMap(QImage& Dest);
    void CopyToBitmap(QImage& Bitmap);
    // The places the viewer marks, handed on at every connection.
    void SetPlaces(std::vector<TViewerPlace> Places);

    // Fired on every connection step that finds the viewer's main window,
    // after the embedding attempt.
    std::function<void(TGEPanel& Sender)> OnInit;

    int RetryCount = 0;
    QRect SavedGERect;
    QPointer<QWidget> RenderWnd;
    QPointer<QWidget> RenderParent;
    bool Ready = false;
    std::unique_ptr<TKHInterface> GEServer;
    QStringList Layers;
    QTimer ConnectTimer;
    QPointer<QWidget> GEWindow;
    int GEWindowShowCmd = 5;  // 5 show the viewer's main window, 0 hide it
    bool GERunningAtStart = false;

    // The connection steps.
    void TimerTick();
    void EmbedRenderWindow();
    void ReleaseRenderWindow();

  signals:
    // A connection step that had a viewer object ended (code 0).
    void StepDone();
    // The fifth failed connection step (code 5).
    void TimedOut();
    // The view was given back and the viewer told to close (code 6).
    void Disconnected();
    // The viewer's render widget was embedded (code 7).
    void Embedded();

  protected:
    void mousePressEvent(QMouseEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

  private:
    void Watch();
    void FailedStep();
    void SetBusyCursor(bool Busy);
    void FocusRenderWindow();

    TKHInterface::TConnector Connector_;
    const TGEPanelIntervals Intervals_;
    QTimer WatchTimer_;
    bool Active_ = false;
    bool BusyCursor_ = false;
    std::vector<TViewerPlace> Places_;
    // The view shown when the view was last given back; the next embedding
    // shows it again rather than the viewer's first view.
    std::optional<TViewerView> KeptView_;
};
