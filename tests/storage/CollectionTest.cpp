/*
 * Drives the pointer collection with small keyed items, checking where inserts land, when the
 * array may grow, and which elements get deleted. Deletions go through destroyItem into one static
 * list that outlives each test, so the fixture clears it before a test starts. The tests read the
 * list while a collection still lives, because an owning collection adds its remaining elements
 * when it is destroyed. The last test takes the other collection template and counts live objects
 * instead.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "storage/Collections.h"
#include "storage/DCollection.h"

namespace {
// The key decides the order and the id tells elements with equal keys apart, so the expected
// orders and deletions are written as ids.
struct Item {
    int key;
    int id;
};

// The static is built on the first call and shared by later ones, so ids from one test stay until
// somebody clears them.
std::vector<int>& destroyedIds() {
    static std::vector<int> ids;
    return ids;
}

// The id is noted before the delete, since the item can't be read afterwards. The item must come
// from new.
void destroyItem(Item* item) {
    destroyedIds().push_back(item->id);
    delete item;
}

class ItemCollection : public DCollection<Item, destroyItem> {
  public:
    using DCollection::DCollection;
    // Two comparisons give 1, 0 or -1: key 5 against 3 is 1 - 0, key 3 against 5 is 0 - 1. A plain
    // difference could overflow, or lose its sign when cut to 16 bits; 65536 would become 0, which
    // means equal.
    int16_t compare(const Item* key, const Item* element) const override {
        return static_cast<int16_t>((key->key > element->key) - (key->key < element->key));
    }
};

// Tests fill this by position, so the order of the fields must stay: {1, 0, 1, 1} is sorted, no
// duplicates, delete what is refused, own the elements.
struct Flags {
    int16_t sorted, duplicates, reject, owns;
};

std::unique_ptr<ItemCollection> make(uint16_t limit, uint16_t delta, Flags flags) {
    return std::make_unique<ItemCollection>(limit, delta, flags.sorted, flags.duplicates,
                                            flags.reject, flags.owns);
}

// at() gives the address of a slot and the slot holds the element pointer, hence the two steps to
// reach the id.
std::vector<int> ids(const ItemCollection& c) {
    std::vector<int> out;
    for (uint16_t i = 0; i < c.count(); ++i) out.push_back((*c.at(i))->id);
    return out;
}

class Collection : public ::testing::Test {
  protected:
    void SetUp() override { destroyedIds().clear(); }
};
}  // namespace

TEST_F(Collection, InsertPlacesEachElementByTheCollectionsRules) {
    struct Case {
        const char* name;
        Flags flags;
        std::vector<int> keys;  // inserted in order, ids 1, 2, 3...
        // The index that insert returns for each key, or -1 for a refusal.
        std::vector<int> results;
        std::vector<int> order;  // ids
        std::vector<int> destroyed;
    };
    // In the sorted case, key 3 goes to 0, key 1 goes before it at 0, and key 2 goes between them
    // at 1, which leaves ids 2, 3, 1. Equal keys go in front of the ones already held, so each
    // returns 0.
    const Case cases[] = {
        {"unsorted appends", {0, 1, 0, 1}, {3, 1, 2}, {0, 1, 2}, {1, 2, 3}, {}},
        {"sorted by key", {1, 1, 0, 1}, {3, 1, 2}, {0, 0, 1}, {2, 3, 1}, {}},
        {"equal keys stand newest first", {1, 1, 0, 1}, {5, 5, 5}, {0, 0, 0}, {3, 2, 1}, {}},
        {"duplicate refused and deleted", {1, 0, 1, 1}, {5, 4, 5}, {0, 0, -1}, {2, 1}, {3}},
        {"no duplicates without rejection still inserts", {1, 0, 0, 1}, {5, 5}, {0, 0}, {2, 1}, {}},
        {"unsorted also refuses an equal element",
         {0, 0, 1, 1},
         {5, 4, 5},
         {0, 1, -1},
         {1, 2},
         {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The collection of the previous case has logged its own elements on destruction, so SetUp
        // alone is not enough here.
        destroyedIds().clear();
        auto collection = make(10, 10, c.flags);
        std::vector<int> results;
        int id = 0;
        for (int key : c.keys) results.push_back(collection->insert(new Item{key, ++id}));
        EXPECT_EQ(c.results, results);
        EXPECT_EQ(c.order, ids(*collection));
        EXPECT_EQ(c.destroyed, destroyedIds());
    }
}

TEST_F(Collection, GrowsByDeltaWhenFullAndStopsAt8191Slots) {
    // The third insert finds both slots taken and grows the array by the delta, 2 + 3 = 5.
    auto collection = make(2, 3, {0, 1, 0, 1});
    for (int i = 0; i < 3; ++i) ASSERT_EQ(i, collection->insert(new Item{i, i}));
    EXPECT_EQ(5, collection->limit());

    // A growth step is all or nothing: 8190 + 10 = 8200 passes the 8191 slots allowed, so the
    // limit stays at 8190 rather than being cut to fit.
    auto big = make(8190, 10, {0, 1, 0, 1});
    for (int i = 0; i < 8190; ++i) ASSERT_EQ(i, big->insert(new Item{0, i}));
    auto* refused = new Item{0, -1};
    EXPECT_EQ(-1, big->insert(refused));  // 8200 slots would be needed
    EXPECT_EQ(8190, big->count());
    EXPECT_EQ(8190, big->limit());
    delete refused;  // a refusal for room leaves the element with the caller

    EXPECT_EQ(-1, big->setLimit(8192));
    // Raising the limit by hand to the maximum opens one last slot, index 8190. After that the
    // collection is full for good.
    EXPECT_EQ(1, big->setLimit(8191));
    EXPECT_EQ(8190, big->insert(new Item{0, 8190}));
    auto* oneMore = new Item{0, -2};
    EXPECT_EQ(-1, big->insert(oneMore));
    delete oneMore;
    EXPECT_EQ(8191, big->count());
}

TEST_F(Collection, FullArrayThatCannotGrowRefusesInsteadOfOverrunning) {
    struct Case {
        const char* name;
        uint16_t limit, delta;
    };
    // 8191 + 65535 is 73726, which wraps to 8190 in 16 bits. A check on the wrapped sum would take
    // that for an allowed limit.
    const Case cases[] = {
        {"delta 0", 1, 0},
        {"limit and delta past 16 bits", 8191, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto collection = make(c.limit, c.delta, {0, 1, 0, 1});
        for (uint16_t i = 0; i < c.limit; ++i) ASSERT_EQ(i, collection->insert(new Item{0, i}));
        // It lives on the stack, so the owning collection must neither keep nor delete it.
        Item extra{0, -1};
        EXPECT_EQ(-1, collection->insert(&extra));
        EXPECT_EQ(-1, collection->atInsert(&extra, 0));
        EXPECT_EQ(c.limit, collection->count());
        EXPECT_EQ(c.limit, collection->limit());
    }
}

TEST_F(Collection, SetLimitBelowCountChangesNothing) {
    auto collection = make(4, 4, {0, 1, 0, 1});
    for (int i = 0; i < 3; ++i) collection->insert(new Item{i, i});
    // The call still returns 1, although a limit of 2 would cut off the third element and is
    // therefore not applied.
    EXPECT_EQ(1, collection->setLimit(2));
    EXPECT_EQ(4, collection->limit());
    EXPECT_EQ((std::vector<int>{0, 1, 2}), ids(*collection));
}

TEST_F(Collection, IndexAccessOutsideTheElementsIsRefused) {
    auto collection = make(4, 4, {0, 1, 0, 1});
    // Even on an empty collection at() returns a slot that can be dereferenced; the slot holds
    // null.
    EXPECT_EQ(nullptr, *collection->at(0));
    collection->insert(new Item{1, 1});
    collection->insert(new Item{2, 2});
    EXPECT_EQ(nullptr, *collection->at(2));
    EXPECT_EQ(collection->at(2), collection->at(500));  // the one null slot
    // Index 2 equals the count. It is refused although the array has four slots.
    EXPECT_EQ(-1, collection->atRemove(2));
    EXPECT_EQ(-1, collection->atFree(2));
    Item other{9, 9};
    EXPECT_EQ(-1, collection->atPut(&other, 2, 1));
    EXPECT_EQ(-1, collection->insert(nullptr));
    EXPECT_EQ((std::vector<int>{1, 2}), ids(*collection));
    EXPECT_TRUE(destroyedIds().empty());
}

TEST_F(Collection, RemoveFreeAndPutDeleteOnlyWhatTheyShould) {
    auto collection = make(4, 4, {0, 1, 0, 1});
    for (int i = 1; i <= 4; ++i) collection->insert(new Item{i, i});
    // atRemove returns the index and not the element, so the pointer has to be fetched first;
    // afterwards the caller owns it.
    Item* second = *collection->at(1);
    EXPECT_EQ(1, collection->atRemove(1));
    EXPECT_TRUE(destroyedIds().empty());
    delete second;
    // Ids 1, 3, 4 are left, so index 0 deletes id 1 and moves 3 and 4 down.
    EXPECT_EQ(1, collection->atFree(0));
    EXPECT_EQ((std::vector<int>{1}), destroyedIds());
    // The last argument 1 deletes the element being replaced, here id 3. With 0 below, id 4 is
    // only dropped, so the unique_ptr has to take it over first.
    EXPECT_EQ(0, collection->atPut(new Item{7, 7}, 0, 1));
    std::unique_ptr<Item> four(*collection->at(1));
    EXPECT_EQ(1, collection->atPut(new Item{8, 8}, 1, 0));
    EXPECT_EQ((std::vector<int>{1, 3}), destroyedIds());
    EXPECT_EQ((std::vector<int>{7, 8}), ids(*collection));
}

TEST_F(Collection, DestructionDeletesElementsOnlyWhenOwning) {
    Item kept{1, 1};
    {
        auto notOwning = make(4, 4, {1, 1, 0, 0});
        notOwning->insert(&kept);
    }
    EXPECT_TRUE(destroyedIds().empty());
    {
        auto owning = make(4, 4, {1, 1, 0, 1});
        owning->insert(new Item{1, 2});
        owning->insert(new Item{2, 3});
    }
    EXPECT_EQ((std::vector<int>{2, 3}), destroyedIds());
}

TEST_F(Collection, RemoveAllForgetsAndFreeAllDeletes) {
    auto collection = make(4, 4, {1, 1, 0, 1});
    // Stack objects in an owning collection: removeAll must let go of them without deleting,
    // before the collection is destroyed.
    Item a{1, 1}, b{2, 2};
    collection->insert(&a);
    collection->insert(&b);
    collection->removeAll();
    EXPECT_EQ(0, collection->count());
    EXPECT_TRUE(destroyedIds().empty());
    collection->insert(new Item{3, 3});
    collection->freeAll();
    EXPECT_EQ(0, collection->count());
    EXPECT_EQ((std::vector<int>{3}), destroyedIds());
}

TEST_F(Collection, SearchAndFindLocateTheFirstEqualElement) {
    auto sorted = make(8, 8, {1, 1, 0, 1});
    for (int key : {10, 20, 20, 30}) sorted->insert(new Item{key, key});
    Item probe{20, 0};
    bool equal = false;
    // Keys 20 stand at 1 and 2, and the search gives the first. Without a match it gives the place
    // for an insert: 3 for 25, and 4, the count, for 99.
    EXPECT_EQ(1, sorted->search(&probe, equal));
    EXPECT_TRUE(equal);
    probe.key = 25;
    EXPECT_EQ(3, sorted->search(&probe, equal));
    EXPECT_FALSE(equal);
    EXPECT_EQ(nullptr, *sorted->find(&probe));
    probe.key = 99;
    EXPECT_EQ(4, sorted->search(&probe, equal));
    EXPECT_FALSE(equal);

    // Unsorted, the equal element is found wherever it stands.
    auto unsorted = make(8, 8, {0, 1, 0, 1});
    for (int key : {30, 10, 20}) unsorted->insert(new Item{key, key});
    probe.key = 20;
    ASSERT_NE(nullptr, *unsorted->find(&probe));
    EXPECT_EQ(20, (*unsorted->find(&probe))->id);
}

TEST_F(Collection, SortOrdersTheElementsAndKeepsThoseThatCompareEqual) {
    // No duplicates with rejection: an insert refuses an equal element, but a re-sort must not
    // lose elements already held that happen to compare equal.
    auto collection = make(8, 8, {0, 0, 1, 1});
    collection->insert(new Item{3, 1});
    collection->insert(new Item{1, 2});
    collection->insert(new Item{2, 3});
    // Give two elements the same key after they were taken in, as a change of order does.
    (*collection->at(2))->key = 3;
    EXPECT_EQ(1, collection->sort());
    EXPECT_TRUE(collection->isSorted());
    // The keys were 3, 1, 3 before the sort. Among the equal ones id 3 now stands before id 1, the
    // later element first.
    EXPECT_EQ((std::vector<int>{2, 3, 1}), ids(*collection));
    EXPECT_TRUE(destroyedIds().empty());

    // Once sorted, inserts keep the order.
    EXPECT_EQ(1, collection->insert(new Item{2, 4}));
    EXPECT_EQ((std::vector<int>{2, 4, 3, 1}), ids(*collection));
}

TEST_F(Collection, SortOfFewerThanTwoElementsOnlySetsSorted) {
    auto collection = make(4, 4, {0, 1, 0, 1});
    collection->insert(new Item{1, 1});
    collection->sort();
    EXPECT_TRUE(collection->isSorted());
    EXPECT_EQ((std::vector<int>{1}), ids(*collection));
}

namespace {
// Only the constructor shown adds to the count, so an implicit copy would be subtracted without
// having been added.
struct HeaderCopy {
    int32_t number;
    static int live;
    explicit HeaderCopy(int32_t n) : number(n) { ++live; }
    ~HeaderCopy() { --live; }
};
int HeaderCopy::live = 0;

// As the order folder derives its list of open orders.
class HeaderCopies : public OInfoDCollection<HeaderCopy> {
  public:
    HeaderCopies(int16_t sorted, int16_t owns) : OInfoDCollection(25, 25, sorted, 1, 0, owns) {}
    int16_t compare(const HeaderCopy* key, const HeaderCopy* element) const override {
        return static_cast<int16_t>((key->number > element->number) -
                                    (key->number < element->number));
    }
};
}  // namespace

TEST_F(Collection, HeaderCopiesStayInScanOrderAndAreDeletedWhenOwned) {
    {
        HeaderCopies copies(0, 1);
        for (int32_t n : {30, 10, 20}) copies.insert(new HeaderCopy(n));
        std::vector<int32_t> numbers;
        for (uint16_t i = 0; i < copies.count(); ++i) numbers.push_back((*copies.at(i))->number);
        EXPECT_EQ((std::vector<int32_t>{30, 10, 20}), numbers);
        HeaderCopy probe(10);
        EXPECT_EQ(*copies.at(1), *copies.find(&probe));
        // Three elements in the collection plus the probe, which is counted as well.
        EXPECT_EQ(4, HeaderCopy::live);
    }
    EXPECT_EQ(0, HeaderCopy::live);
}
