-- head
UPDATE ITEMS SET N = 'a;b' WHERE K = 1;
/* block ; */ DELETE FROM ITEMS
WHERE K = 2;
INSERT INTO T VALUES ('it''s', "q;", `b;`);
