// `UIPageTurner`: a screen's pages (containers placed without a parent), one
// shown at a time; every page runs every step, the current one is drawn
// (and alone takes a desktop window's pointer), and turns wrap to the far
// end. In a desktop window a click on the current page's arrow presses the
// way it points (for the screens that call for it).
#include "content/Game_Assets.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(mPageIndex)
ZK_VARIABLE(mPages)
ZK_VARIABLE(mPageTags)
ZK_VARIABLE(OnPageTurn)
ZK_VARIABLE(OnPageUpdate)
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(vAnchor)
ZK_VARIABLE(offset)
ZK_VARIABLE(CompareCurrentPageTag)
ZK_VARIABLE(GetPageCount)
ZK_VARIABLE(AddPage)
ZK_VARIABLE(NextPage)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)
ZK_VARIABLE(Cleanup)
ZK_VARIABLE(elements)
ZK_VARIABLE(mSprite)
ZK_VARIABLE(mScaleX)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(ds_list_create)
ZK_FUNCTION(ds_list_add)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(ds_list_destroy)
ZK_FUNCTION(variable_struct_exists)

namespace {
zk::Value PageAt(zk::Call& fn, const zk::Value& i) { return fn.call(fun::ds_list_find_value, fn.self[var::mPages], i); }
}  // namespace

ZK_METHOD(UIPageTurner, CompareCurrentPageTag) {
    fn.ret(zk::Value::Bool(fn.call(fun::ds_list_find_value, fn.self[var::mPageTags], fn.self[var::mPageIndex]) ==
                           fn.arg(0)));
}
ZK_METHOD(UIPageTurner, GetPageCount) { fn.ret(fn.call(fun::ds_list_size, fn.self[var::mPages])); }

// AddPage(width, height, hAnchor, vAnchor, offset[, pageType = UIContainer[, tag = -1]])
ZK_METHOD(UIPageTurner, AddPage) {
    fn.line(2);
    const zk::Value type = widgets::ArgOr(fn, 5, zk::FunctionRef(zkc_Script_UIContainer_code));
    const zk::Value tag = widgets::ArgOr(fn, 6, -1.0);
    fn.line(4);
    const zk::Value page = fn.call(fun::NewZKCObject, type, fn.arg(0), fn.arg(1));
    fn.line(5);
    zk::On(page)[var::hAnchor] = fn.arg(2);
    zk::On(page)[var::vAnchor] = fn.arg(3);
    zk::On(page)[var::offset] = fn.arg(4);
    fn.line(8);
    fn.call(fun::ds_list_add, fn.self[var::mPages], page);
    fn.call(fun::ds_list_add, fn.self[var::mPageTags], tag);
    fn.ret(page);
}

// Past either end the index goes to the far end (not modulo).
ZK_METHOD(UIPageTurner, NextPage) {
    const zk::Value n = fn.call(fun::ds_list_size, fn.self[var::mPages]);
    fn.line(2);
    fn.self[var::mPageIndex] = fn.self[var::mPageIndex].Get() + fn.arg(0);
    fn.line(3);
    if (fn.self[var::mPageIndex].Get() < 0.0) fn.self[var::mPageIndex] = n - 1.0;
    else if (fn.self[var::mPageIndex].Get() >= n) fn.self[var::mPageIndex] = 0.0;
    fn.line(5);
    fn.callValue(fn.self[var::OnPageTurn], fn.arg(0));
}

namespace {
// While a page not on show is updated: its lists leave the pointer alone.
int32_t s_hiddenPageDepth = 0;
struct HiddenPage {
    explicit HiddenPage(bool hidden) : hidden(hidden) { s_hiddenPageDepth += hidden ? 1 : 0; }
    ~HiddenPage() { s_hiddenPageDepth -= hidden ? 1 : 0; }
    bool hidden;
};
}  // namespace

// Every page, current or not: OnPageUpdate(page), then page.Update(). The
// pages share one place, so only the one on show (the one drawn) takes the
// pointer of a desktop window.
ZK_METHOD(UIPageTurner, Update) {
    const zk::Value n = fn.call(fun::ds_list_size, fn.self[var::mPages]);
    for (zk::Value i = 0; i < n; ++i) {
        const zk::Value page = PageAt(fn, i);
        fn.callValue(fn.self[var::OnPageUpdate], page);
        const HiddenPage scope(i != fn.self[var::mPageIndex].Get());
        fn.callOn(page, var::Update);
    }
}

ZK_METHOD(UIPageTurner, Draw) { fn.callOn(PageAt(fn, fn.self[var::mPageIndex]), var::Draw); }

ZK_METHOD(UIPageTurner, Cleanup) {
    fn.call(fun::ds_list_destroy, fn.self[var::mPages]);
    fn.call(fun::ds_list_destroy, fn.self[var::mPageTags]);
}

ZK_METHOD(UIPageTurner, OnPageTurn) {}
ZK_METHOD(UIPageTurner, OnPageUpdate) {}

ZK_CONSTRUCTOR(UIPageTurner) {
    fn.constructor({{var::CompareCurrentPageTag, zkc_Method_UIPageTurner_CompareCurrentPageTag},
                    {var::GetPageCount, zkc_Method_UIPageTurner_GetPageCount},
                    {var::AddPage, zkc_Method_UIPageTurner_AddPage},
                    {var::NextPage, zkc_Method_UIPageTurner_NextPage},
                    {var::Update, zkc_Method_UIPageTurner_Update},
                    {var::Draw, zkc_Method_UIPageTurner_Draw},
                    {var::Cleanup, zkc_Method_UIPageTurner_Cleanup}});
    fn.self[var::mPageIndex] = 0.0;
    fn.self[var::mPages] = fn.call(fun::ds_list_create);
    fn.self[var::mPageTags] = fn.call(fun::ds_list_create);
    fn.self[var::OnPageTurn] = fn.method(zkc_Method_UIPageTurner_OnPageTurn);
    fn.self[var::OnPageUpdate] = fn.method(zkc_Method_UIPageTurner_OnPageUpdate);
}

namespace widgets {

bool OnHiddenPage() { return s_hiddenPageDepth > 0; }

// The current page's elements in their places of this step (the screen
// calls this after the page turner's Update).
void ClickPageArrows(zk::Call& fn, const zk::Value& pages) {
    const zk::Value page =
        fn.call(fun::ds_list_find_value, zk::On(pages)[var::mPages], zk::On(pages)[var::mPageIndex]);
    const zk::Value list = zk::On(page)[var::elements];
    const zk::Value n = fn.call(fun::ds_list_size, list);
    for (zk::Value i = 0; i < n; ++i) {
        const zk::Value e = fn.call(fun::ds_list_find_value, list, i);
        if (!fn.call(fun::variable_struct_exists, e, ZK_STR("mSprite")) || zk::On(e)[var::mSprite].Get() != spr::s_PageArrow)
            continue;
        const double scaleX = zk::On(e)[var::mScaleX].Get().Real();
        if (ClickedOn(fn, spr::s_PageArrow, zk::On(e)[var::x].Get().Real(), zk::On(e)[var::y].Get().Real(), scaleX))
            input::ClickPress(scaleX < 0 ? "left" : "right");
    }
}

}  // namespace widgets
