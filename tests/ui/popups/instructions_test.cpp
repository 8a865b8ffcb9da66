/*
 * Exercises the page viewer: which page it loads, how it handles links, and when it brings the
 * status bar back. Device replaces the two outlets to the platform with recorders, so nothing
 * reaches a real browser or status bar. The viewer's state is read from the controller object
 * behind its group, while the text on screen is read from the pageText item. Page contents come
 * from instructions::pageText, which gives an empty string for a page it does not have.
 */
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QRegularExpression>
#include <QUrl>

#include "popupTestSupport.h"
#include "quickHarness.h"
#include "src/keys.h"
#include "src/popup/instructions.h"

using corvane::testing::QuickHarness;
using namespace popupTest;

namespace {
// Records the status bar calls and the addresses handed to the browser.
struct Device {
  QList<bool> statusBar;
  QList<QUrl> opened;
  // Both hooks are shared by the whole process and point into this object, so they must not
  // outlive it. The destructor clears them with empty functions.
  Device() {
    instructions::setStatusBar([this](bool v) { statusBar << v; });
    instructions::setUrlOpener([this](const QUrl& u) { opened << u; });
  }
  ~Device() {
    instructions::setStatusBar({});
    instructions::setUrlOpener({});
  }
};

// The group carries its controller in the property "ctl". It is handled as a plain QObject, so the
// tests read its page and html by property name.
QObject* controllerOf(QQuickItem* g) { return g->property("ctl").value<QObject*>(); }
QString shownText(QuickHarness& h, QQuickItem* g) { return h.find("pageText", g)->property("text").toString(); }
}  // namespace

TEST(Instructions, DefaultPageThenAnotherInAFreshViewer) {
  QuickHarness h;
  Device device;
  SoundLog sounds;
  instructions::show(h.view());
  QQuickItem* first = instructions::group();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(controllerOf(first)->property("page").toString(), "instructions.html");
  EXPECT_FALSE(instructions::pageText("instructions.html").isEmpty());
  EXPECT_EQ(shownText(h, first), instructions::pageText("instructions.html"));
  // The page fills the content area less 100 units above and below.
  QQuickItem* page = h.find("page", first);
  EXPECT_EQ(page->y(), 100);
  EXPECT_EQ(page->height(), 960 - 200);
  // The close button is centred 80 units from the right edge and 50 down, in the middle of the
  // strip the page leaves free at the top.
  EXPECT_NEAR(centreOf(h.find("closeBtn", first)).x(), 640 - 80, 0.5);
  EXPECT_NEAR(centreOf(h.find("closeBtn", first)).y(), 50, 0.5);
  h.screenshot("instructions");
  h.tap(h.find("closeBtn", first));
  EXPECT_EQ(instructions::group(), nullptr);
  flushDeletes();

  // The first viewer is closed and flushed by now, so this checks that a named page loads into a
  // new one and not the default again.
  instructions::show(h.view(), QString("coc.html"));
  QQuickItem* second = instructions::group();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(controllerOf(second)->property("page").toString(), "coc.html");
  EXPECT_EQ(controllerOf(second)->property("html").toString(), instructions::pageText("coc.html"));
  EXPECT_NE(instructions::pageText("coc.html"), instructions::pageText("instructions.html"));
  instructions::remove();
  // Closing by the button and by remove() were both silent.
  EXPECT_TRUE(sounds.names.isEmpty());
  flushDeletes();
}

TEST(Instructions, StatusBarComesBackOnlyOnTallScreens) {
  struct Case { int w; int h; bool back; };
  // 2.16, 1.78 and 1.33 (a tablet).
  for (const Case c : {Case{640, 1382, true}, Case{640, 1138, false}, Case{768, 1024, false}}) {
    SCOPED_TRACE(c.h);
    QuickHarness h(c.w, c.h);
    Device device;
    instructions::show(h.view(), QString("partnerSigns.html"));
    ASSERT_NE(instructions::group(), nullptr);
    EXPECT_EQ(device.statusBar, QList<bool>{false});
    h.tap(h.find("closeBtn", instructions::group()));
    EXPECT_EQ(instructions::group(), nullptr);
    EXPECT_EQ(device.statusBar, c.back ? (QList<bool>{false, true}) : QList<bool>{false});
    flushDeletes();
  }
  // remove() leaves the status bar alone.
  QuickHarness h(640, 1382);
  Device device;
  instructions::show(h.view());
  instructions::remove();
  EXPECT_EQ(device.statusBar, QList<bool>{false});
  flushDeletes();
}

TEST(Instructions, LinksOpenOurPagesInPlaceAndOutsideAddressesInTheBrowser) {
  QuickHarness h;
  Device device;
  instructions::show(h.view(), QString("privatePolicy.html"));
  QQuickItem* g = instructions::group();
  QObject* ctl = controllerOf(g);
  // Calls the controller by method name, as its class is not known here. If the call itself
  // failed, handled would stay false and look like a refused link.
  auto follow = [&](const QString& link) {
    bool handled = false;
    QMetaObject::invokeMethod(ctl, "linkActivated", Q_RETURN_ARG(bool, handled), Q_ARG(QString, link));
    return handled;
  };
  EXPECT_TRUE(follow("https://corvane.example/help"));
  EXPECT_TRUE(follow("mailto:support@corvane.example"));
  ASSERT_EQ(device.opened.size(), 2);
  EXPECT_EQ(device.opened[0], QUrl("https://corvane.example/help"));
  EXPECT_EQ(device.opened[1].scheme(), "mailto");

  EXPECT_TRUE(follow("coc.html"));
  // The same controller now reports the new page, so the viewer was reused and not rebuilt.
  EXPECT_EQ(ctl->property("page").toString(), "coc.html");
  EXPECT_EQ(shownText(h, g).isEmpty(), false);

  // Nothing else leaves the viewer or reads other files.
  for (const QString& bad : {QString("../src/data/badwords.json"), QString("file:///etc/passwd"),
                             QString("javascript:alert(1)"), QString("nosuch.html")})
    EXPECT_FALSE(follow(bad)) << bad.toStdString();
  // Still the two from above: a refused link returns false, opens nothing and leaves the current
  // page in place.
  EXPECT_EQ(device.opened.size(), 2);
  EXPECT_EQ(ctl->property("page").toString(), "coc.html");
  instructions::remove();
  flushDeletes();
}

TEST(Instructions, AMissingPageStillCloses) {
  QuickHarness h;
  Device device;
  instructions::show(h.view(), QString("missing.html"));
  QQuickItem* g = instructions::group();
  ASSERT_NE(g, nullptr);
  // The viewer opens even though there is no text, because the user still needs its close button
  // to get out.
  EXPECT_TRUE(controllerOf(g)->property("html").toString().isEmpty());
  h.tap(h.find("closeBtn", g));
  EXPECT_EQ(instructions::group(), nullptr);
  flushDeletes();
}

TEST(Instructions, TappingALinkInTheTextHandsItToTheBrowser) {
  QuickHarness h;
  Device device;
  instructions::show(h.view(), QString("coc.html"));
  QQuickItem* text = h.find("pageText", instructions::group());
  ASSERT_NE(text, nullptr);
  // Find the outside link by asking the text where links are, scroll it into view, tap it.
  QPointF at(-1, -1);
  // Probes a grid 6 units wide and 4 high. Both loops also test at.x(), so the search ends at the
  // first hit.
  for (int y = 0; y < int(text->height()) && at.x() < 0; y += 4)
    for (int x = 0; x < int(text->width()) && at.x() < 0; x += 6) {
      QString link;
      QMetaObject::invokeMethod(text, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, x), Q_ARG(qreal, y));
      // The extra 2 units move the point off the very edge of the link.
      if (link.startsWith("https:")) at = QPointF(x + 2, y + 2);
    }
  ASSERT_GE(at.x(), 0);
  QQuickItem* flick = text->parentItem()->parentItem();  // the page's scrolling view
  // Puts the link about 300 units below the top of the page area. A link at 1000 scrolls to 700,
  // while one at 200 stays at 0, since the view must not scroll above its start.
  flick->setProperty("contentY", qMax<qreal>(0, at.y() - 300));
  QCoreApplication::processEvents();
  // The point is in the text's own coordinates, so it is converted after scrolling; before that it
  // would give the old place on screen.
  h.tapAt(text->mapToScene(at));
  ASSERT_EQ(device.opened.size(), 1);
  EXPECT_EQ(device.opened[0].scheme(), "https");
  instructions::remove();
  flushDeletes();
}

TEST(Instructions, OurPagesAreCompleteAndTheirLinksLeadSomewhere) {
  // Group 1 is the address between the double quotes.
  const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
  for (const QString page : {"instructions.html", "coc.html", "privatePolicy.html", "partnerSigns.html"}) {
    SCOPED_TRACE(page.toStdString());
    const QString text = instructions::pageText(page);
    // Stops at a page that is missing or nearly empty, which would otherwise pass the link checks
    // for want of links.
    ASSERT_GT(text.size(), 500);
    EXPECT_FALSE(text.contains("{{"));
    for (auto m = href.globalMatch(text); m.hasNext();) {
      const QString link = m.next().captured(1);
      const QUrl url(link);
      if (url.scheme() == "https" || url.scheme() == "mailto") continue;
      // What is left after web and mail addresses has to be the name of a page the viewer can load
      // itself.
      EXPECT_FALSE(instructions::pageText(link).isEmpty()) << link.toStdString();
    }
  }
  // The expected addresses are built from the shared keys, so a page that falls out of step with
  // them fails here.
  EXPECT_TRUE(instructions::pageText("coc.html").contains(QString("https://") + keys::WEB_SITE_HOST + "/code-of-conduct"));
  EXPECT_TRUE(instructions::pageText("privatePolicy.html").contains(QString("mailto:") + keys::SUPPORT_MAIL));
}
