// qt_alone.cpp: what Qt alone costs, for bench/idle_cost.sh to print beside the program's figures: a
// bare Qt Widgets program with a window over the whole screen, a 25 ms timer that counts and sets the
// title once a second (as a held item does), and a right-click popup menu of the program's shape and
// labels (the menu's font and code are loaded only once it opens). It draws nothing but one fill.
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

// The main menu, top to bottom: a submenu's title followed by its items, or one item alone.
const char* const MENU[][16] = {
    {"表示時間", "マウスで追うと進む", "ランダム", "ランダム f/1ゆらぎ", "STOP 左クリックで進みます。",
     "0.800秒", "0.700秒", "0.600秒", "0.500秒", "0.400秒", "0.300秒", "0.200秒", "0.100秒", "0.075秒",
     "0.050秒", "0.025秒"},
    {"背景", "BMPファイルを読み込みます", "オリジナル", "黒", "白", "タイル", "上下",
     "中心の●を見て視野を増やす"},
    {"色", "黒色", "赤色", "黄色", "緑色", "水色", "青色", "紫色", "白色", "色々"},
    {"タイマー", "ＯＦＦ", "　３分", "　５分", "１０分", "１５分", "３０分"},
    {"大きさ", "普通", "大きい"},
    {"表示法", "四点　目を適度に動かします", "ランダム　目も使い、頭を柔軟にします"},
    {"表示モード", "十字", "速読;記憶;モード", "○モード", "ひらがな", "四文字熟語"},
    {"迷路モード", "１０×１０", "２０×２０"},
    {"音", "音なし", "音あり"},
    {"脳と目の緊張をほぐす"},
    {"集中と解きほぐし", "右巻き集中", "右巻き解きほぐし", "左巻き解きほぐし", "左巻き集中"},
    {"文字の色を言う"},
    {"ヘルプ"},
    {"終了"},
};

class Window : public QWidget {
   public:
    QMenu menu;
    explicit Window() : menu(this) {
        for (const auto& entry : MENU) {
            if (!entry[1]) {
                menu.addAction(QString::fromUtf8(entry[0]));
                continue;
            }
            QMenu* sub = menu.addMenu(QString::fromUtf8(entry[0]));
            for (int i = 1; i < 16 && entry[i]; ++i) sub->addAction(QString::fromUtf8(entry[i]));
        }
    }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::black); }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::RightButton) menu.popup(event->globalPosition().toPoint());
    }
};

QString title(int seconds) { return QString::fromUtf8("ミラボ　開始から %1 秒").arg(seconds); }

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    Window window;
    window.setWindowTitle(title(0));
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window.show();
    QTimer timer;
    int ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks % 40 == 0) window.setWindowTitle(title(ticks / 40));
    });
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(25);
    return application.exec();
}
